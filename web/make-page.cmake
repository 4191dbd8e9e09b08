# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Makes the web page, one self-contained file: the frame (page.html) with its style (page.css)
# and its script (page.js) written into it, the two programs in the script in base64, and a
# security policy that names that style and that script by their SHA-256, so that nothing else
# can run or be applied, lets WebAssembly compile, and allows no request at all: no fetch, no
# font, no form sent, no image but one written into the page (its empty icon, which keeps a
# browser from asking its server for /favicon.ico). Its bytes depend on those files and the
# programs alone.
#
#   cmake -DFRAME=page.html -DSTYLE=page.css -DSCRIPT=page.js -DPARKFEE=parkfee.wasm
#         -DTEMPCLASS=tempclass.wasm -DOUT=page.html -P make-page.cmake
cmake_minimum_required(VERSION 3.25)

# `hex`, bytes given as hexadecimal digits, in base64. CMake has no base64 of its own, and a tool
# for it would be one more thing for the build to need; three bytes at a time, this takes well
# under a second for the programs. One or two bytes left over are padded with zero bits to three,
# and the characters that stand only for the padding are then written as "=".
function(base64 out hex)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  math(EXPR left "${length} % 6")
  if(left EQUAL 2)
    string(APPEND hex "0000")
  elseif(left EQUAL 4)
    string(APPEND hex "00")
  endif()
  string(LENGTH "${hex}" length)
  set(result "")
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${hex}" ${i} 6 group)
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 character)
      string(APPEND result "${character}")
    endforeach()
    math(EXPR i "${i} + 6")
  endwhile()
  if(left EQUAL 2)
    string(REGEX REPLACE "..$" "==" result "${result}")
  elseif(left EQUAL 4)
    string(REGEX REPLACE ".$" "=" result "${result}")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The value of a policy's source that names `text` by its SHA-256.
function(policy_hash out text)
  string(SHA256 digest "${text}")
  base64(digest "${digest}")
  set(${out} "'sha256-${digest}'" PARENT_SCOPE)
endfunction()

file(READ "${FRAME}" page)
file(READ "${STYLE}" style)
file(READ "${SCRIPT}" script)
foreach(program parkfee tempclass)
  string(TOUPPER "${program}" name)
  file(READ "${${name}}" hex HEX)
  base64(encoded "${hex}")
  string(REPLACE "@${name}@" "${encoded}" script "${script}")
endforeach()
policy_hash(script_hash "${script}")
policy_hash(style_hash "${style}")
set(policy "default-src 'none'; script-src ${script_hash} 'wasm-unsafe-eval'; style-src ${style_hash}; ")
string(APPEND policy "img-src data:; connect-src 'none'; form-action 'none'; base-uri 'none'")
string(REPLACE "@POLICY@" "${policy}" page "${page}")
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE "${OUT}" "${page}")
