# Compile options for the project's own targets; nothing here is global.
function(logtable_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
      # Each entry must be the same on every compiler: no fused multiply-add.
      -ffp-contract=off
      $<$<BOOL:${LOGTABLE_WARNINGS_AS_ERRORS}>:-Werror>)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4 /fp:precise
      $<$<BOOL:${LOGTABLE_WARNINGS_AS_ERRORS}>:/WX>)
  endif()
endfunction()
