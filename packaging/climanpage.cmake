# Writes crateview-cli's manual page around the program's own --help, so the
# page always lists the commands the program has.
# Run with -D CLI=<crateview-cli> -D OUT=<page> -D VERSION=<version>.
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed (${status})")
endif()
# As roff text: backslashes escaped, '-' a minus sign (options are typed with
# it), and no line taken for a request because it starts with '.' or '\''.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
file(WRITE ${OUT} ".TH CRATEVIEW-CLI 1 \"\" \"Crateview ${VERSION}\" \"User Commands\"
.SH NAME
crateview-cli \\- create, list, extract and change Fallout .dat archives
.SH SYNOPSIS
.B crateview-cli
.I COMMAND ARGUMENTS
.SH DESCRIPTION
.B crateview-cli
puts the archive engine of
.BR crateview (1)
on the command line, for scripted mod builds. An interrupted
.B add
keeps the files added so far; an interrupted
.B extract
leaves no partial file.
.PP
.nf
${help}.fi
.SH SEE ALSO
.BR crateview (1)
")
