#pragma once
// The browser build's start (docs/web.md): reads the saves kept in the browser, then starts the
// app on the page's canvas, its frames driven by the browser. Returns at once; the page keeps
// the program alive. Only in the browser build (__EMSCRIPTEN__).
#ifdef __EMSCRIPTEN__
namespace relay {

int RunInBrowser();

} // namespace relay
#endif
