# The test build runs under ASan and UBSan so that a use after free across an await fails loudly.
if(ORSEL_SANITIZE)
  set(ORSEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${ORSEL_SANITIZER_FLAGS})
  add_link_options(${ORSEL_SANITIZER_FLAGS})
endif()
