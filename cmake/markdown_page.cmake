# Turns one Markdown file into a standalone HTML page (cmake -P):
#   -DCMARK=<cmark> -DIN=<file.md> -DOUT=<file.html> -DTITLE=<page title>
# cmark writes the body; the page around it is ours: UTF-8, a readable column, no scripts.
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark failed on ${IN}")
endif()
file(WRITE ${OUT}.tmp "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${TITLE}</title>
<style>body{max-width:42em;margin:2em auto;padding:0 1em;font-family:sans-serif;line-height:1.5;color:#222}
code{background:#f2eefa;padding:0 .2em}</style>
</head>
<body>
${body}</body>
</html>
")
file(RENAME ${OUT}.tmp ${OUT})
