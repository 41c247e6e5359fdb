# Collects the sources of a folder tree, so that a new class is one new file pair and
# nothing else.
function(quib_collect_sources out_var)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Compile options for code whose float results are fixed to the bit (the one-knob engine and
# the tests that check it): no fused multiply-add, no fast-math.
set(QUIB_EXACT_FLOAT_OPTIONS -ffp-contract=off -fno-fast-math)
