# cmake -DFILE=<module or program> -P check_no_toolkit.cmake
# Fails when FILE needs GTK, GDK, WebKit, JavaScriptCore or libsoup, by library or by symbol:
# those belong to the editor helper process only.
execute_process(COMMAND readelf -d --wide ${FILE} OUTPUT_VARIABLE needed RESULT_VARIABLE failed_needed)
execute_process(COMMAND nm -D --undefined-only ${FILE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed_symbols)
if(failed_needed OR failed_symbols)
  message(FATAL_ERROR "cannot read ${FILE}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*(gtk|gdk|webkit|javascriptcore|soup)[^]]*\\]" libraries "${needed}")
string(REGEX MATCHALL "[ \t](gtk_|gdk_|webkit_|jsc_|soup_)[A-Za-z0-9_]+" toolkit_symbols "${symbols}")
if(libraries OR toolkit_symbols)
  message(FATAL_ERROR "${FILE} links the editor's toolkit: ${libraries} ${toolkit_symbols}")
endif()
message(STATUS "${FILE}: no GTK, GDK, WebKit, JavaScriptCore or libsoup")
