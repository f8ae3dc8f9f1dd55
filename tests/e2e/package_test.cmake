# Builds the Debian package from the build folder and checks it from the outside: its fields,
# its declared dependencies and the files it unpacks to.
#   cmake -DCPACK=<cpack> -DCPACK_CONFIG=<build>/CPackConfig.cmake -DWORK_DIR=<scratch> -P this
cmake_minimum_required(VERSION 3.22)
foreach(var CPACK CPACK_CONFIG WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# Reports `message` (and goes on with the other checks) unless `condition` holds.
function(check condition message)
    cmake_language(EVAL CODE "if(NOT (${condition}))\n message(SEND_ERROR \"\${message}\")\nendif()")
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND "${CPACK}" -G DEB --config "${CPACK_CONFIG}" -B "${WORK_DIR}/out"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${out}\n${err}")
endif()
file(GLOB debs "${WORK_DIR}/out/velko_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one velko_*.deb, found: ${debs}")
endif()
list(GET debs 0 deb)

function(field name result)
    execute_process(COMMAND dpkg-deb -f "${deb}" ${name} RESULT_VARIABLE rc
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb cannot read the field ${name} of ${deb}")
    endif()
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

field(Package package)
check("package STREQUAL \"velko\"" "Package: ${package}")
field(Version version)
check("version STREQUAL \"2.0\"" "Version: ${version}")
field(Section section)
check("section STREQUAL \"sound\"" "Section: ${section}")

# The synthesizer and the fonts are named; the libraries are found from the binary, so Qt's
# widget, GUI and core libraries, the C++ library, the C library and the sound files' libraries
# (libsndfile, libsamplerate, TagLib) must all be there.
field(Depends depends)
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}")
string(REPLACE ", " ";" names "${names}")
foreach(needed espeak-ng fonts-ipafont-gothic fonts-urw-base35 libqt6widgets6 libqt6gui6
               libqt6core6 libstdc++6 libc6 libsndfile1 libsamplerate0 libespeak-ng1 libxcb1
               libtag1v5)
    check("\"${needed}\" IN_LIST names" "Depends lacks ${needed}: ${depends}")
endforeach()

# Exactly the two programs, the voice process they start, the menu entry and its icon; nothing
# built for the tests.
execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
check("rc EQUAL 0" "dpkg-deb -c failed")
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" files "${listing}")
string(REPLACE "\n" "" files "${files}")
list(SORT files)
set(expected ./usr/bin/velko ./usr/bin/velko-export ./usr/libexec/velko/velko-voice
             ./usr/share/applications/velko.desktop
             ./usr/share/icons/hicolor/scalable/apps/velko.svg)
check("files STREQUAL expected" "the package holds: ${files}")

set(root "${WORK_DIR}/root")
execute_process(COMMAND dpkg-deb -x "${deb}" "${root}" RESULT_VARIABLE rc)
check("rc EQUAL 0" "dpkg-deb -x failed")

# The programs are executable ELF files.
foreach(program bin/velko bin/velko-export libexec/velko/velko-voice)
    file(READ "${root}/usr/${program}" magic LIMIT 4 HEX)
    check("magic STREQUAL \"7f454c46\"" "usr/${program} is not an ELF file")
    execute_process(COMMAND test -x "${root}/usr/${program}" RESULT_VARIABLE rc)
    check("rc EQUAL 0" "usr/${program} is not executable")
endforeach()

# The menu entry is valid, starts the installed program and names the installed icon.
set(entry "${root}/usr/share/applications/velko.desktop")
execute_process(COMMAND desktop-file-validate "${entry}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
check("rc EQUAL 0" "desktop-file-validate: ${out}${err}")
file(STRINGS "${entry}" lines)
foreach(line "Exec=velko" "Icon=velko" "Type=Application" "Terminal=false")
    check("\"${line}\" IN_LIST lines" "velko.desktop lacks ${line}")
endforeach()
list(FILTER lines INCLUDE REGEX "^Categories=")
check("lines MATCHES \"AudioVideo;\" AND lines MATCHES \"Accessibility;\""
      "velko.desktop is not in AudioVideo and Accessibility: ${lines}")
file(READ "${root}/usr/share/icons/hicolor/scalable/apps/velko.svg" icon LIMIT 400)
check("icon MATCHES \"<svg\"" "velko.svg is not an SVG image")
