#pragma once

// The few libuv functions the add-on calls on a JavaScript thread's event loop, which Node-API
// hands out (napi_get_uv_event_loop) and Node exports libuv's symbols for. The Node-API headers
// carry no uv.h, so they are declared here: libuv keeps its ABI within its major version 1, and
// these reach handles only through functions (their size, their data pointer), never by layout.

#include <cstddef>

extern "C" {

struct uv_loop_s;
struct uv_handle_s;
struct uv_async_s;
struct uv_idle_s;

using uv_close_cb = void (*)(uv_handle_s*);
using uv_async_cb = void (*)(uv_async_s*);
using uv_idle_cb = void (*)(uv_idle_s*);

// Values of libuv's uv_handle_type.
inline constexpr int kUvAsyncHandle = 1;
inline constexpr int kUvIdleHandle = 6;

std::size_t uv_handle_size(int type);
void* uv_handle_get_data(const uv_handle_s* handle);
void uv_handle_set_data(uv_handle_s* handle, void* data);
void uv_close(uv_handle_s* handle, uv_close_cb onClosed);
void uv_ref(uv_handle_s* handle);
void uv_unref(uv_handle_s* handle);

int uv_async_init(uv_loop_s* loop, uv_async_s* async, uv_async_cb callback);
int uv_async_send(uv_async_s* async);

int uv_idle_init(uv_loop_s* loop, uv_idle_s* idle);
int uv_idle_start(uv_idle_s* idle, uv_idle_cb callback);
int uv_idle_stop(uv_idle_s* idle);

}  // extern "C"
