# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Makes the .deb from the install tree that CPack's External generator has staged, with Debian's
# own tools, as debhelper would: strip the programs, compress the manual pages, add the copyright
# file and the changelog, write the control file with dpkg-shlibdeps's Depends, build with
# dpkg-deb. CPack's DEB generator is not used because it stamps every member and the archive
# itself with the clock and takes modes from the umask; dpkg-deb takes owners from
# --root-owner-group, the archive's time from SOURCE_DATE_EPOCH, and sorts its members by name,
# so only file modes and times are left to set here.
#
# The time is the release's (packaging/project time), so that a plain
# `cmake --workflow --preset package` is reproducible too.

cmake_minimum_required(VERSION 3.25)

# Runs a tool whose output is read, in the C locale, whatever the user's.
function(run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${status}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(here ${CMAKE_CURRENT_LIST_DIR})
if(NOT DEFINED CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  message(FATAL_ERROR "the .deb is built by a package preset (cmake --workflow --preset package), whose "
                      "toolchain file gives Debian's build flags and the package's architecture")
endif()
set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
set(name ${CPACK_PACKAGE_NAME})
set(version ${CPACK_PACKAGE_VERSION})

run(dpkg-parsechangelog -l ${here}/changelog -SVersion)
if(NOT out STREQUAL version)
  message(FATAL_ERROR "${here}/changelog's latest entry is ${out}, the project is ${version}")
endif()

run(bash ${here}/../project time)
set(epoch ${out})

# A fresh copy, so that a second run of cpack never finds the first run's compressed pages, laid
# out as a Debian source package's build would be, where dpkg-shlibdeps looks for it.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/deb)
set(root ${work}/debian/${name})
set(prefix ${root}${CPACK_PACKAGING_INSTALL_PREFIX})
file(REMOVE_RECURSE ${work})
file(COPY ${CPACK_TEMPORARY_DIRECTORY}/ DESTINATION ${root})

# As dh_strip does: no symbols, and no .comment, which only names the compiler.
file(GLOB programs ${prefix}/bin/*)
foreach(program IN LISTS programs)
  run(${CPACK_DEBIAN_STRIP} --remove-section=.comment --remove-section=.note ${program})
endforeach()

# gzip -n: no name and no time in the header, so the bytes depend on the page alone.
file(GLOB_RECURSE pages ${prefix}/share/man/*)
foreach(page IN LISTS pages)
  run(gzip -9n ${page})
endforeach()

set(doc ${root}/usr/share/doc/${name})
file(COPY ${here}/copyright DESTINATION ${doc})
execute_process(COMMAND gzip -9nc ${here}/changelog OUTPUT_FILE ${doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

# dpkg-shlibdeps wants a debian/control in the folder it runs in, though it reads nothing from an
# empty one, and a DEBIAN folder in the tree, to know the programs' installed paths. Run for the
# package's architecture, it reads the programs with that machine's objdump and finds their
# libraries where multiarch installs that architecture's libc (libc6:<arch>).
file(WRITE ${work}/debian/control "")
file(MAKE_DIRECTORY ${root}/DEBIAN)
# CC names the architecture's compiler, which dpkg-architecture would otherwise warn does not match.
run(dpkg-architecture -a ${arch} -qDEB_HOST_GNU_TYPE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C CC=${out}-gcc dpkg-architecture -a ${arch} -c dpkg-shlibdeps -O ${programs}
                WORKING_DIRECTORY ${work} OUTPUT_VARIABLE shlibs
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${shlibs}")

# Installed-Size as dpkg-gencontrol counts it: each file's size in KiB rounded up, and 1 for every
# other entry. The md5sums in name order, as dh_md5sums writes them.
set(size 0)
set(md5sums "")
file(GLOB_RECURSE entries RELATIVE ${root} LIST_DIRECTORIES true ${root}/*)
list(FILTER entries EXCLUDE REGEX "^DEBIAN(/|$)")
list(SORT entries)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${root}/${entry} OR IS_SYMLINK ${root}/${entry})
    math(EXPR size "${size} + 1")
  else()
    file(SIZE ${root}/${entry} bytes)
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    file(MD5 ${root}/${entry} md5)
    string(APPEND md5sums "${md5}  ${entry}\n")
  endif()
endforeach()

# An extended description's lines start with a space, and a blank line is written " .".
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" description)
string(REPLACE "\n" "\n " description " ${description}")
file(WRITE ${root}/DEBIAN/control "\
Package: ${name}
Version: ${version}
Architecture: ${arch}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Homepage: ${CPACK_PACKAGE_HOMEPAGE_URL}
Installed-Size: ${size}
Depends: ${depends}
Section: ${CPACK_DEBIAN_PACKAGE_SECTION}
Priority: ${CPACK_DEBIAN_PACKAGE_PRIORITY}
Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
${description}
")
file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")

# Modes 755 or 644 whatever the umask was, and one time for every entry: dpkg-deb only lowers
# times later than SOURCE_DATE_EPOCH, and a checkout's files can be older.
run(chmod -R u=rwX,go=rX ${root})
run(find ${root} -exec touch -h -d @${epoch} {} +)

set(deb ${CPACK_ARTEFACT_DIRECTORY}/${name}_${version}_${arch}.deb)
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} dpkg-deb --root-owner-group --build ${root} ${deb})
message(STATUS "CPack: - package: ${deb} generated.")
