# tavolin.exe: the viewer program (32-bit Win32, wWinMain).
add_executable(tavolin WIN32
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/history_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_pane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/customize_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button_picker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_drag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyword_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multi_search_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/candidate_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_limit_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help.cpp
  ${PROJECT_SOURCE_DIR}/text/win/display_paint.cpp
  ${PROJECT_SOURCE_DIR}/book/win/gaiji_draw.cpp
  ${PROJECT_SOURCE_DIR}/book/win/drive_dialog.cpp
)
target_link_options(tavolin PRIVATE -municode)
target_link_libraries(tavolin PRIVATE
  tv_app tv_lookup tv_media_win tv_media tv_history tv_search tv_text tv_book tv_settings tv_platform tv_wordflex wordflex
  tv_resources comctl32 comdlg32 gdi32 user32 version)
# The help file goes beside the program.
add_dependencies(tavolin zubri_help)
