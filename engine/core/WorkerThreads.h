#pragma once
// Whether this build may start threads of its own. The browser build has none (docs/web.md: a
// page needs cross-origin isolation for them), so work meant for a worker runs where it is
// asked for, at load.
namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool HasWorkerThreads = false;
#else
inline constexpr bool HasWorkerThreads = true;
#endif

} // namespace engine
