# Strict warnings on the project's own sources only: JUCE's module sources are
# compiled into the same targets and must not drown ours.
set (LUMARIS_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wreorder -Wunused)

function (lumaris_strict_warnings)
    set_source_files_properties (${ARGN} PROPERTIES COMPILE_OPTIONS "${LUMARIS_WARNING_FLAGS}")
endfunction ()
