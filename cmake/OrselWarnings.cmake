# Warnings every target of the project is built with.
add_library(orsel_warnings INTERFACE)
target_compile_options(orsel_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
