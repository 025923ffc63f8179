# Run as a script when the render tool is built (cmake/Install.cmake): writes
# the compressed manual pages into OUTPUT_DIR. The render tool's page is its
# --help text, so that it never falls behind the tool; the app's is written.
#   cmake -DRENDER_TOOL=... -DAPP_PAGE=... -DVERSION=... -DOUTPUT_DIR=... -P ManPages.cmake
execute_process(COMMAND ${RENDER_TOOL} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)

# The text as it is, in roff: backslashes and minus signs escaped, no line
# read as a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")

file(WRITE ${OUTPUT_DIR}/velmorin-render.1
".TH VELMORIN-RENDER 1 \"\" \"Velmorin ${VERSION}\" \"User Commands\"
.SH NAME
velmorin-render \\- render MIDI files or Velmorin's patterns to WAV files
.SH DESCRIPTION
.nf
${help}.fi
.SH SEE ALSO
.BR velmorin (1)
")

foreach(page ${OUTPUT_DIR}/velmorin-render.1 ${APP_PAGE})
    get_filename_component(name ${page} NAME)
    execute_process(COMMAND gzip -9nc ${page} OUTPUT_FILE ${OUTPUT_DIR}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
