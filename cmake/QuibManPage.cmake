# Writes quib's manual page from its own `--help`, so that the two never differ.
# Usage: cmake -DQUIB=<program> -DOUTPUT=<quib.1> -P QuibManPage.cmake
#
# The help's layout: a "Usage:" line, paragraphs, and sections ("Options:") whose entries start
# two to six spaces in, their term ended by two spaces or more (or by the line's end), their
# text continued on lines indented further.
execute_process(COMMAND ${QUIB} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
execute_process(COMMAND ${QUIB} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE version_status)
if(NOT status EQUAL 0 OR NOT version_status EQUAL 0)
  message(FATAL_ERROR "${QUIB} --help or --version failed: ${status}, ${version_status}")
endif()

# troff's own characters: backslashes, hyphens, a leading dot or quote.
function(quib_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One list element a line; the help's own semicolons are kept aside meanwhile.
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(page ".TH QUIB 1 \"\" \"${version}\" \"User Commands\"\n.SH NAME\nquib \\- mix music on two decks\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^Usage: (.*)$")
    quib_roff("${CMAKE_MATCH_1}" usage)
    string(APPEND page ".SH SYNOPSIS\n${usage}\n.SH DESCRIPTION\n")
  elseif(line STREQUAL "")
    string(APPEND page ".PP\n")
  elseif(line MATCHES "^([A-Z][a-z ]+):$")
    string(TOUPPER "${CMAKE_MATCH_1}" title)
    string(APPEND page ".SH ${title}\n")
  elseif(line MATCHES "^ ? ? ? ?  ([^ ]|[^ ].*[^ ])  +([^ ].*)$")
    quib_roff("${CMAKE_MATCH_1}" term)
    quib_roff("${CMAKE_MATCH_2}" text)
    string(APPEND page ".TP\n.B ${term}\n${text}\n")
  elseif(line MATCHES "^ ? ? ? ?  ([^ ]+( [^ ]+)*)$")
    # A term alone on its line; its text follows on the next ones.
    quib_roff("${CMAKE_MATCH_1}" term)
    string(APPEND page ".TP\n.B ${term}\n")
  else()
    string(STRIP "${line}" text)
    quib_roff("${text}" text)
    string(APPEND page "${text}\n")
  endif()
endforeach()
string(REPLACE "@SEMICOLON@" ";" page "${page}")
file(WRITE ${OUTPUT} "${page}")
