# The two commands of the README. Each does its own set-up first.
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: setup run test build-release build-asan bench fuzz install package clean web test-web bench-web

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
	bash bench/arriving_window.sh build/bench build/bench/results/arriving_window.txt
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

# The browser build (docs/web.md): build/web/site is the folder to serve. Its set-up builds the
# libraries once into ~/.cache/relay-web (keyed by the recipe) and installs the test browser.
WEB_ENV = NODE_PATH=/usr/share/nodejs
WEB_TOOLS = $${RELAY_WEB_CACHE:-$$HOME/.cache/relay-web}/node-tools/node_modules

web: setup
	@prefix=$$(JOBS=$(JOBS) bash scripts/setup-web.sh --print-prefix) && \
	$(WEB_ENV) emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DRELAY_WEB_PREFIX="$$prefix" -DRELAY_TESTS=OFF -DRELAY_BENCH=OFF \
		-DRELAY_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf >/dev/null
	$(WEB_ENV) cmake --build build/web -j $(JOBS)

test-web: web
	NODE_PATH=$(WEB_TOOLS) node web/tests/run_tests.js build/web/site

bench-web: web build-release
	NODE_PATH=$(WEB_TOOLS) node web/tests/bench_web.js build/web/site build/release

clean:
	rm -rf build
