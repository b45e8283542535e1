# The Debian package (scripts/package configures with BRINDLEWICK_DEBIAN_PACKAGE=ON, builds and
# runs `cpack`): the same install rules as `cmake --install`, laid out as Debian's policy wants
# the parts that differ from a plain install, which are installed here instead of in src/:
# the man page compressed, the licence as /usr/share/doc/brindlewick/copyright in the
# machine-readable format, and the Debian changelog beside it; and lintian's overrides.
set(deb_sources ${PROJECT_SOURCE_DIR}/packaging/deb)
set(deb_build ${PROJECT_BINARY_DIR}/deb)
file(MAKE_DIRECTORY ${deb_build})

# The changelog's newest entry is the version being packaged: a release that bumps the project's
# version without a changelog entry stops here rather than making a package lintian refuses.
file(STRINGS ${deb_sources}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^brindlewick \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/deb/changelog starts with '${changelog_head}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()

# copyright: the licence text of LICENSE, below its title and copyright line, as the format's
# indented paragraphs (an empty line is written " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*Copyright[^\n]*\n+" "" license "${license}")
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license_text " ${license}")
configure_file(${deb_sources}/copyright.in ${deb_build}/copyright @ONLY)
install(FILES ${deb_build}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brindlewick)

# Compressed with gzip -9n, as policy asks, so that the same sources give the same bytes.
set(compressed "")
foreach(pair "resources/brindlewick.1|brindlewick.1" "packaging/deb/changelog|changelog")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(OUTPUT ${deb_build}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${deb_build}/${name}
    COMMAND gzip -9nf ${deb_build}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed ${deb_build}/${name}.gz)
endforeach()
add_custom_target(deb_compressed ALL DEPENDS ${compressed})
install(FILES ${deb_build}/brindlewick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${deb_build}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brindlewick)

# Where lintian reads what it is told to accept of this package, and why (the file says).
install(FILES ${deb_sources}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME brindlewick)

# Debian ships binaries without their symbols, and without the compiler's notes that nothing
# reads, stripped as Debian's own tools strip programs.
foreach(binary ${CMAKE_INSTALL_BINDIR}/brindlewick
               ${CMAKE_INSTALL_LIBEXECDIR}/brindlewick/brindlewick-convert
               ${CMAKE_INSTALL_LIBEXECDIR}/brindlewick/brindlewick-program.so
               ${CMAKE_INSTALL_LIBEXECDIR}/brindlewick/brindlewick-window.so
               ${CMAKE_INSTALL_LIBEXECDIR}/brindlewick/brindlewick-notify.so)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
    COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Brindlewick developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn pictures into icon files, many at a time")
set(CPACK_PACKAGE_DESCRIPTION
    "Brindlewick turns JPEG pictures, and PNG, GIF, BMP, TIFF and WebP ones, into
Windows icon (.ico) files. Fill its list with pictures, whole folder trees or
the bundled samples, choose the icon size and where the icons go, and convert
them all at once; ImageMagick does the conversion, in worker processes of the
program's own.

The same conversion runs without a window from a script or a terminal, with
brindlewick --convert, and from the right-click menu of Dolphin, Thunar (Send
To) and GNOME Files (with python3-nautilus): Make Icons Here puts an icon
beside each selected picture, and in the selected folders.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Brindlewick developers <developers@brindlewick.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brindlewick.org/")
# The libraries the program, its two modules and the worker link, with their versions, are found by
# dpkg-shlibdeps; what it cannot see is the platform plugin the window needs to show at all.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libheif, which the worker loads only when a large HEIC or AVIF comes, is one more (without it
# such a picture is left to ImageMagick's own decoder, which needs far more memory).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libheif1")
# The right-click items in GNOME Files need nautilus-python; suggested only, since recommending
# it would bring parts of GNOME onto every desktop that installs Brindlewick.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-nautilus")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
