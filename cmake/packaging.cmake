# Installing on Linux, and the Debian package (cpack -G DEB in the build
# folder, after the build): the program, the monitors' udev rule, the
# desktop entry, the AppStream metainfo, the icon in the hicolor theme, the
# manual page and the README.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(halvien_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(halvien_generated ${PROJECT_BINARY_DIR}/packaging)

# The name under which desktops and software centres know the program: the
# desktop entry, the metainfo and the icon are called after it. It follows
# the homepage that the About box names.
set(HALVIEN_APP_ID example.halvien.OrbBrowser)
set(HALVIEN_HOMEPAGE https://www.halvien.example/orb)
set(HALVIEN_MAINTAINER "The Halvien Orb Browser developers <packaging@halvien.example>")
set(HALVIEN_SCREENSHOT_URL ${HALVIEN_HOMEPAGE}/screenshots CACHE STRING
    "Where the site publishes docs/screenshots/, for the screenshots of the metainfo")
set(halvien_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/halvien-orb-browser)
# Wayland finds the window's icon and name through the desktop entry.
target_compile_definitions(halvien-orb-browser PRIVATE HALVIEN_APP_ID="${HALVIEN_APP_ID}")

# The monitors' USB ids, from the udev rule, for the metainfo's modalias.
file(STRINGS ${halvien_linux}/70-halvien-orb.rules halvien_rule REGEX "idVendor")
if(NOT halvien_rule MATCHES "idVendor}==\"([0-9a-fA-F]+)\".*idProduct}==\"([0-9a-fA-F]+)\"")
    message(FATAL_ERROR "packaging/linux/70-halvien-orb.rules names no idVendor and idProduct")
endif()
string(TOUPPER ${CMAKE_MATCH_1} HALVIEN_USB_VENDOR)
string(TOUPPER ${CMAKE_MATCH_2} HALVIEN_USB_PRODUCT)

# The release date in the form of a Debian changelog (RFC 2822), with its
# day of the week (Sakamoto's method).
if(NOT HALVIEN_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "HALVIEN_RELEASE_DATE must be YYYY-MM-DD, not '${HALVIEN_RELEASE_DATE}'")
endif()
math(EXPR halvien_year "${CMAKE_MATCH_1}")
math(EXPR halvien_month "${CMAKE_MATCH_2}")
math(EXPR halvien_day "${CMAKE_MATCH_3}")
set(halvien_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR halvien_index "${halvien_month} - 1")
list(GET halvien_month_offsets ${halvien_index} halvien_offset)
set(halvien_y ${halvien_year})
if(halvien_month LESS 3)
    math(EXPR halvien_y "${halvien_y} - 1")
endif()
math(EXPR halvien_weekday
     "(${halvien_y} + ${halvien_y} / 4 - ${halvien_y} / 100 + ${halvien_y} / 400 + ${halvien_offset} + ${halvien_day}) % 7")
set(halvien_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(halvien_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET halvien_weekdays ${halvien_weekday} halvien_weekday_name)
list(GET halvien_months ${halvien_index} halvien_month_name)
set(HALVIEN_RELEASE_DATE_RFC2822
    "${halvien_weekday_name}, ${CMAKE_MATCH_3} ${halvien_month_name} ${CMAKE_MATCH_1} 00:00:00 +0000")

configure_file(${halvien_linux}/halvien-orb-browser.desktop.in
               ${halvien_generated}/${HALVIEN_APP_ID}.desktop @ONLY)
configure_file(${halvien_linux}/halvien-orb-browser.metainfo.xml.in
               ${halvien_generated}/${HALVIEN_APP_ID}.metainfo.xml @ONLY)
configure_file(${halvien_linux}/halvien-orb-browser.1.in ${halvien_generated}/halvien-orb-browser.1 @ONLY)
configure_file(${halvien_linux}/changelog.in ${halvien_generated}/changelog @ONLY)

# Debian wants the manual page and the changelog compressed, without a
# time stamp or a name in the header, so that builds are reproducible.
find_program(HALVIEN_GZIP gzip REQUIRED)
set(halvien_gzipped)
foreach(name halvien-orb-browser.1 changelog)
    add_custom_command(OUTPUT ${halvien_generated}/${name}.gz
        COMMAND ${HALVIEN_GZIP} -9 -n -c ${halvien_generated}/${name} > ${halvien_generated}/${name}.gz
        DEPENDS ${halvien_generated}/${name}
        COMMENT "Compressing ${name}")
    list(APPEND halvien_gzipped ${halvien_generated}/${name}.gz)
endforeach()

# The PNG sizes of the icon, drawn from the SVG that the window shows.
set(halvien_icon_svg ${PROJECT_SOURCE_DIR}/resources/images/didevaz.svg)
set(halvien_icon_sizes 16 22 24 32 48 64 128 256)
add_executable(halvien_render_icon ${halvien_linux}/render-icon.cpp)
target_link_libraries(halvien_render_icon PRIVATE Qt5::Gui Qt5::Svg)
target_compile_options(halvien_render_icon PRIVATE ${HALVIEN_WARNINGS})
set(halvien_icon_pngs)
foreach(size ${halvien_icon_sizes})
    list(APPEND halvien_icon_pngs ${halvien_generated}/icons/${size}x${size}/apps/${HALVIEN_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${halvien_icon_pngs}
    COMMAND halvien_render_icon ${halvien_icon_svg} ${halvien_generated}/icons ${HALVIEN_APP_ID} ${halvien_icon_sizes}
    DEPENDS halvien_render_icon ${halvien_icon_svg}
    COMMENT "Drawing the icon's PNG sizes")
add_custom_target(halvien_install_files ALL DEPENDS ${halvien_gzipped} ${halvien_icon_pngs})

install(FILES ${halvien_generated}/${HALVIEN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${halvien_generated}/${HALVIEN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${halvien_icon_svg} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
        RENAME ${HALVIEN_APP_ID}.svg)
install(DIRECTORY ${halvien_generated}/icons/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
install(FILES ${halvien_generated}/halvien-orb-browser.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${halvien_linux}/copyright ${halvien_generated}/changelog.gz
        DESTINATION ${halvien_doc_dir})

# Not every udev reads /usr/local/lib/udev (eudev and older systemd do
# not), but all read /etc/udev: a system-wide install under /usr/local
# puts the rule into /etc, where it is seen; any other prefix
# (/usr, the package, a home folder) keeps it under the prefix. Decided when
# installing, because cmake --install --prefix and CPack choose the prefix
# then.
set(HALVIEN_UDEV_RULES_DESTINATION "" CACHE PATH
    "Where the install puts the monitors' udev rule; empty: decided by the install prefix")
install(CODE "set(halvien_udev_rules_dir \"${HALVIEN_UDEV_RULES_DESTINATION}\")
set(halvien_udev_rule \"${halvien_linux}/70-halvien-orb.rules\")")
install(CODE [[
if(halvien_udev_rules_dir STREQUAL "")
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
        set(halvien_udev_rules_dir /etc/udev/rules.d)
    else()
        set(halvien_udev_rules_dir "${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d")
    endif()
elseif(NOT IS_ABSOLUTE "${halvien_udev_rules_dir}")
    set(halvien_udev_rules_dir "${CMAKE_INSTALL_PREFIX}/${halvien_udev_rules_dir}")
endif()
file(INSTALL DESTINATION "${halvien_udev_rules_dir}" TYPE FILE FILES "${halvien_udev_rule}")
]])

# The package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvien-orb-browser)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Halvien Orb Browser developers")
set(CPACK_PACKAGE_CONTACT ${HALVIEN_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HALVIEN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HALVIEN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"download and view the measurements of Halvien Orb and Pelindra monitors
Halvien Orb Browser finds the monitors of the Halvien Orb family (Orb, Tal,
Mira) and Pelindra ECG recorders on USB, downloads every measurement they
hold into a local database and data folder, and shows them as cards: ECG
strips, blood oxygen, blood pressure, temperature, pedometer counts,
overnight sleep oximetry and the combined Daily Check and Spot Check.
Reports can be printed, saved as PDF or JPG, and sent to a cloud service.
.
The package lets the user logged in at the computer open the monitors
(a udev rule).")
# The libraries come from dpkg-shlibdeps. Qt loads the SQLite driver of the
# database as a plugin, which no linker sees; the Japanese interface needs a
# font with its characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${halvien_linux}/postinst ${halvien_linux}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
