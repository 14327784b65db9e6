# cpack -G DEB: one package "ostrel" with the program, its two libraries,
# veltactl, vtrsim, the manual and the desktop files. The dependencies come
# from the shared libraries the binaries link (dpkg-shlibdeps); only what is
# loaded at run time by name is listed here.

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR PELMORA)
set(CPACK_PACKAGE_CONTACT "PELMORA <support@pelmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MPEG capture and playback studio for the Velta board")
set(CPACK_PACKAGE_DESCRIPTION
    "Ostrel records live video from the Velta MPEG board as MPEG-1, MPEG-2 or Video CD\n"
    "files in real time and plays MPEG and WAV files back, in one skinned window, with\n"
    "batch capture of clips from a tape deck over a serial line. Without a board it\n"
    "records a built-in test signal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# A sanitizer build's package keeps its symbols: the suppressions name
# functions, and the package check runs the installed programs.
if(OSTREL_SANITIZE_ADDRESS OR OSTREL_SANITIZE_THREAD)
  set(CPACK_STRIP_FILES OFF)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries satisfy the program's and veltactl's links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/ostrel-${PROJECT_VERSION}-Linux${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
# The board library opens FFmpeg's libraries by name when it first needs them
# (not linked, to keep them out of every start), so no link tells
# dpkg-shlibdeps about them.
set(OSTREL_OPENED_BY_NAME)
foreach(lib avcodec avformat avdevice avutil swscale swresample)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
  list(APPEND OSTREL_OPENED_BY_NAME "lib${lib}${major}")
endforeach()
# The program opens GIO by name when it looks for a PDF viewer.
list(APPEND OSTREL_OPENED_BY_NAME libglib2.0-0)
list(JOIN OSTREL_OPENED_BY_NAME ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Also loaded by name at run time: the Wayland platform plugin and a PDF
# viewer for the manual.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, pdf-viewer")
# The installed MIME package and icons are registered by the triggers of
# shared-mime-info, desktop-file-utils and the icon cache.

include(CPack)
