# How every program of the project is installed.
#
#   quellaris_install_program(TARGET target [SUMMARY "one line"] [DESKTOP_ID id]
#                             [MAN HELP2MAN | MAN page.1] [FILES file...])
#
# The program goes to QUELLARIS_INSTALL_PROGRAMDIR together with FILES, and bin/ gets a relative
# link to it. DESKTOP_ID (a program with a window) installs packaging/<id>.desktop, the metainfo
# made from packaging/<id>.metainfo.xml.in and theme icons named <id>, drawn from the window icon;
# the program gets the macro QUELLARIS_DESKTOP_ID, for QGuiApplication::setDesktopFileName.
# MAN HELP2MAN makes the manual page from the program's --help and --version, with SUMMARY as
# its one-line description; MAN page.1 installs a written page.
include_guard(GLOBAL)
include(GNUInstallDirs)

# A private folder, so that files a program expects beside itself (the window icon) stay there.
set(QUELLARIS_INSTALL_PROGRAMDIR lib/quellaris)
set(QUELLARIS_WINDOW_ICON ${PROJECT_SOURCE_DIR}/assets/app_icon.ico)
set(QUELLARIS_THEME_ICON_SIZES 16 24 32 48 64 128 256)

# Everything `cmake --install` takes from the build folder, so that packaging needs no test build.
add_custom_target(quellaris-installables)

find_program(QUELLARIS_HELP2MAN help2man)
find_program(QUELLARIS_GZIP gzip REQUIRED)

function(quellaris_install_program)
  cmake_parse_arguments(ARG "" "TARGET;SUMMARY;DESKTOP_ID;MAN" "FILES" ${ARGN})
  if(NOT ARG_TARGET)
    message(FATAL_ERROR "quellaris_install_program: TARGET is required")
  endif()
  set(name ${ARG_TARGET})
  set(out ${PROJECT_BINARY_DIR}/install-files)
  set(made_files)

  install(TARGETS ${name} RUNTIME DESTINATION ${QUELLARIS_INSTALL_PROGRAMDIR})
  add_dependencies(quellaris-installables ${name})
  if(ARG_FILES)
    install(FILES ${ARG_FILES} DESTINATION ${QUELLARIS_INSTALL_PROGRAMDIR})
  endif()

  file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${QUELLARIS_INSTALL_PROGRAMDIR}/${name})
  file(MAKE_DIRECTORY ${out}/bin)
  file(CREATE_LINK ${link_target} ${out}/bin/${name} SYMBOLIC)
  install(FILES ${out}/bin/${name} DESTINATION ${CMAKE_INSTALL_BINDIR})

  if(ARG_DESKTOP_ID)
    set(id ${ARG_DESKTOP_ID})
    target_compile_definitions(${name} PRIVATE QUELLARIS_DESKTOP_ID="${id}")
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/${id}.desktop
      DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${id}.metainfo.xml.in
      ${out}/metainfo/${id}.metainfo.xml @ONLY)
    install(FILES ${out}/metainfo/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    set(icons)
    foreach(size IN LISTS QUELLARIS_THEME_ICON_SIZES)
      set(icon ${out}/icons/${size}x${size}/apps/${id}.png)
      list(APPEND icons ${icon})
      install(FILES ${icon}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_command(OUTPUT ${icons}
      COMMAND quellaris-icon-export ${QUELLARIS_WINDOW_ICON} ${out}/icons ${id}
              ${QUELLARIS_THEME_ICON_SIZES}
      DEPENDS quellaris-icon-export ${QUELLARIS_WINDOW_ICON}
      COMMENT "Theme icons of ${id}" VERBATIM)
    list(APPEND made_files ${icons})
  endif()

  if(ARG_MAN)
    set(page ${out}/man/${name}.1)
    if(ARG_MAN STREQUAL "HELP2MAN")
      if(NOT QUELLARIS_HELP2MAN)
        message(FATAL_ERROR "help2man is needed for the manual page of ${name}")
      endif()
      if(NOT ARG_SUMMARY)
        message(FATAL_ERROR "quellaris_install_program: MAN HELP2MAN needs SUMMARY")
      endif()
      # Programs with a window build their application object before reading the command line,
      # so they get a platform that needs no display.
      add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/man
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANGUAGE=
                ${QUELLARIS_HELP2MAN} --no-info --section=1 --name=${ARG_SUMMARY}
                --output=${page} $<TARGET_FILE:${name}>
        COMMAND ${QUELLARIS_GZIP} -9nf ${page}
        DEPENDS ${name}
        COMMENT "Manual page of ${name}" VERBATIM)
    else()
      get_filename_component(source ${ARG_MAN} ABSOLUTE)
      add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/man
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${page}
        COMMAND ${QUELLARIS_GZIP} -9nf ${page}
        DEPENDS ${source}
        COMMENT "Manual page of ${name}" VERBATIM)
    endif()
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND made_files ${page}.gz)
  endif()

  if(made_files)
    add_custom_target(${name}-install-files ALL DEPENDS ${made_files})
    add_dependencies(quellaris-installables ${name}-install-files)
  endif()
endfunction()
