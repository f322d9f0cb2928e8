#pragma once
// Private glue to the Firebird OO API shared by the fb/ sources.
#include <firebird/Interface.h>
#include "fb_error.h"

namespace kv::fb::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();
// One status wrapper per thread; every API call goes through it and throws FbException.
Firebird::ThrowStatusWrapper &status();
// Turns a caught FbException into our Error (with the server's formatted text).
[[noreturn]] void rethrow(const Firebird::FbException &e);

// Runs f, translating Firebird exceptions into kv::fb::Error.
template <class F>
auto guarded(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException &e) {
        rethrow(e);
    }
}

} // namespace kv::fb::detail
