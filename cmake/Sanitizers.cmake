# Opt-in sanitizer builds of everything, JUCE included, so that a report is never
# a false positive from mixing instrumented and plain code.
#   -DLUMARIS_SANITIZE=address   AddressSanitizer with UndefinedBehaviorSanitizer,
#                                including float-to-integer conversions out of
#                                range, which GCC leaves out of "undefined"
#   -DLUMARIS_SANITIZE=thread    ThreadSanitizer
set (LUMARIS_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")

if (LUMARIS_SANITIZE STREQUAL "address")
    add_compile_options (-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options (-fsanitize=address,undefined,float-cast-overflow)
elseif (LUMARIS_SANITIZE STREQUAL "thread")
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
elseif (NOT LUMARIS_SANITIZE STREQUAL "")
    message (FATAL_ERROR "LUMARIS_SANITIZE must be empty, address or thread")
endif ()
