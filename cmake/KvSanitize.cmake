# KV_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (meant for a Debug build of the tests: ./test.sh --sanitize).
option(KV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KV_SANITIZE)
  set(KV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${KV_SANITIZE_FLAGS})
  add_link_options(${KV_SANITIZE_FLAGS})
endif()
