# The two commands of the README. Each does its own set-up first.
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: setup run test build-release build-asan bench fuzz install package clean

setup:
	@bash scripts/setup.sh

build-release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-asan: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

run: build-release
	./build/release/relay --assets build/release/assets $(ARGS)

test: build-asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	mkdir -p build/bench/results
	for b in build/bench/bench/bench_*; do RELAY_ASSETS=build/bench/assets SDL_AUDIODRIVER=dummy $$b \
		--benchmark_out=build/bench/results/$$(basename $$b).json --benchmark_out_format=json; done
	bash bench/idle_window.sh build/bench build/bench/results/idle_window.txt
	python3 bench/summary.py build/bench/results

# The release build laid out under PREFIX the FHS way (docs/desktop.md); DESTDIR stages it.
install: build-release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# The Debian package of the release build: build/release/relay_VERSION_ARCH.deb.
package: build-release
	cd build/release && cpack

fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
