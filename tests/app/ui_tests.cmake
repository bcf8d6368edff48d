# The black-box UI tests: a driver program that starts tavolin.exe in a
# private Wine world, and the probe DLL it injects to read the viewer's menus.
add_library(tavolin_menu_probe SHARED ui/menu_probe.cpp)
set_target_properties(tavolin_menu_probe PROPERTIES PREFIX "")
target_link_libraries(tavolin_menu_probe PRIVATE tavolin_options user32)
target_link_options(tavolin_menu_probe PRIVATE -Wl,--kill-at)

add_executable(tavolin_ui_driver ui/ui_driver.cpp ui/ui_support.cpp ../support/symbol_keys_book.cpp)
target_link_libraries(tavolin_ui_driver PRIVATE tavolin_options tv_bookwriter tv_platform user32 gdi32 advapi32)
target_link_options(tavolin_ui_driver PRIVATE -municode)
add_dependencies(tavolin_ui_driver tavolin_menu_probe tavolin)

foreach(case no_books single_instance one_hit many_hits splitter multiple_books methods new_window
             back_forward flash_close pages page_without_text serial_view cascade_tile search_limit keyword_history
             registry_at_exit last_place menus typing key_filter shortcuts reference update_books selection drop
             captions reading font best_match drive_dialog first_start odd_settings windows98 compressed_book symbol_keys)
  tavolin_ui_test(app.ui.${case}
    COMMAND tavolin_ui_driver $<TARGET_FILE:tavolin> ${case}
    TIMEOUT 90)
  set_tests_properties(app.ui.${case} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

# The bundled sample book comes from the native build (tools/mkbook).
set(TAVOLIN_SAMPLE_BOOK_DIR "${PROJECT_SOURCE_DIR}/build/native/sample-book" CACHE PATH
    "The sample book made by the native build, for the viewer's UI test")
tavolin_ui_test(app.ui.sample_book
  COMMAND tavolin_ui_driver $<TARGET_FILE:tavolin> sample_book ${TAVOLIN_SAMPLE_BOOK_DIR}
  TIMEOUT 90)
set_tests_properties(app.ui.sample_book PROPERTIES SKIP_RETURN_CODE 77)

# The picture and sound windows: a driver that clicks the marks of the
# features book, the sample book and a book of odd media it writes itself,
# and records what is played.
add_executable(tavolin_media_driver ui/media_driver.cpp ui/media_books.cpp ui/pixels.cpp ui/ui_support.cpp)
target_link_libraries(tavolin_media_driver PRIVATE
  tavolin_options tv_bookwriter tv_search tv_book tv_platform user32 gdi32 advapi32)
target_link_options(tavolin_media_driver PRIVATE -municode)
add_dependencies(tavolin_media_driver tavolin)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/ui-sound)
foreach(case features_pictures picture_keys features_sounds sample odd long_sound)
  tavolin_ui_test(app.ui.media.${case}
    COMMAND tavolin_media_driver $<TARGET_FILE:tavolin> ${case}
            ${TAVOLIN_SAMPLE_BOOK_DIR} ${PROJECT_SOURCE_DIR}/sample/sample-dict.txt
    TIMEOUT 180)
  set_tests_properties(app.ui.media.${case} PROPERTIES SKIP_RETURN_CODE 77)
  set_property(TEST app.ui.media.${case} APPEND PROPERTY
    ENVIRONMENT "SOUND_CAPTURE=${CMAKE_BINARY_DIR}/ui-sound/${case}.raw")
endforeach()

# The search and settings dialogs: keyword and multi search with the
# candidate chooser (on the sample book), the search limit, the toolbar
# customiser, the version dialog and help.
add_executable(tavolin_dialogs_driver ui/dialogs_driver.cpp ui/ui_support.cpp)
target_link_libraries(tavolin_dialogs_driver PRIVATE tavolin_options user32 advapi32 comctl32 gdi32)
target_link_options(tavolin_dialogs_driver PRIVATE -municode)
add_dependencies(tavolin_dialogs_driver tavolin_menu_probe tavolin)
foreach(case keyword_search keyword_odd_values multi_search multi_odd_values search_limit_dialog
             search_limit_odd_values customize_toolbar toolbar_odd_values about help help_missing)
  tavolin_ui_test(app.ui.dialogs.${case}
    COMMAND tavolin_dialogs_driver $<TARGET_FILE:tavolin> ${case} ${TAVOLIN_SAMPLE_BOOK_DIR}
    TIMEOUT 120)
  set_tests_properties(app.ui.dialogs.${case} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

# Working in the shown entry: find, copy and the pane's keys, the copyright
# and menu lists, the history window.
add_executable(tavolin_entry_driver ui/entry_driver.cpp ui/pixels.cpp ui/ui_support.cpp)
target_link_libraries(tavolin_entry_driver PRIVATE tavolin_options tv_bookwriter tv_book tv_platform user32 gdi32 advapi32)
target_link_options(tavolin_entry_driver PRIVATE -municode)
add_dependencies(tavolin_entry_driver tavolin_menu_probe tavolin)
foreach(case find keys copy bad_gaiji_map features_sections sample_sections bad_sections history serial_reference)
  tavolin_ui_test(app.ui.entry.${case}
    COMMAND tavolin_entry_driver $<TARGET_FILE:tavolin> ${case} ${TAVOLIN_SAMPLE_BOOK_DIR}
    TIMEOUT 120)
  set_tests_properties(app.ui.entry.${case} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

# The stream window: a driver that plays the sample book's stream subbook,
# places photographs of its view at the moments of the effects the player
# logic draws, clicks its areas and records what is played.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
# pixels.cpp writes the PNG screenshots with zlib.
target_link_libraries(tavolin_media_driver PRIVATE ZLIB::ZLIB)
target_link_libraries(tavolin_entry_driver PRIVATE ZLIB::ZLIB)
add_executable(tavolin_stream_driver ui/stream_driver.cpp ui/stream_reference.cpp ui/pixels.cpp ui/ui_support.cpp)
target_link_libraries(tavolin_stream_driver PRIVATE
  tavolin_options tv_bookwriter tv_media tv_book tv_platform ZLIB::ZLIB user32 gdi32 advapi32)
target_link_options(tavolin_stream_driver PRIVATE -municode)
add_dependencies(tavolin_stream_driver tavolin)
foreach(case effects dictionary sound_stops bad_streams)
  tavolin_ui_test(app.ui.stream.${case}
    COMMAND tavolin_stream_driver $<TARGET_FILE:tavolin> ${case} ${TAVOLIN_SAMPLE_BOOK_DIR}
    TIMEOUT 180)
  set_tests_properties(app.ui.stream.${case} PROPERTIES SKIP_RETURN_CODE 77)
  set_property(TEST app.ui.stream.${case} APPEND PROPERTY
    ENVIRONMENT "SOUND_CAPTURE=${CMAKE_BINARY_DIR}/ui-sound/stream-${case}.raw")
endforeach()
