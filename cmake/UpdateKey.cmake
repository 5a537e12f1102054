# The updater believes only the P-256 public key compiled into it, so a key file that is not one
# would make every update fail at run time; the build stops instead. The check reads the PEM block
# of a SubjectPublicKeyInfo and wants the fixed DER header of an EC key on prime256v1 with an
# uncompressed or compressed point of the right length. Whether the point lies on the curve is left
# to OpenSSL, in the updater's tests.
#
# Also a script: cmake -DGLIMMERLY_UPDATE_KEY=FILE.pem -P cmake/UpdateKey.cmake
function(glimmerly_check_update_key file)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "GLIMMERLY_UPDATE_KEY: ${file} is not a file")
  endif()
  file(READ "${file}" text)
  if(NOT text MATCHES "-----BEGIN PUBLIC KEY-----([A-Za-z0-9+/=\r\n\t ]*)-----END PUBLIC KEY-----")
    message(FATAL_ERROR "GLIMMERLY_UPDATE_KEY: ${file} holds no PEM public key")
  endif()
  string(REGEX REPLACE "[\r\n\t ]" "" body "${CMAKE_MATCH_1}")
  # Base64 of 30 59 30 13 06 07 <id-ecPublicKey> 06 08 <prime256v1> 03 42 00 04, then 64 bytes;
  # or of 30 39 ... 03 22 00 02|03, then 32 bytes.
  set(header "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE")
  set(compressed "MDkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDIgAC|MDkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDIgAD")
  # The last character before the padding carries only the final byte's leading bits.
  string(LENGTH "${body}" length)
  if(NOT (length EQUAL 124 AND body MATCHES "^${header}[A-Za-z0-9+/]*[AQgw]==$")
     AND NOT (length EQUAL 80 AND body MATCHES "^(${compressed})[A-Za-z0-9+/]*[AEIMQUYcgkosw048]=$"))
    message(FATAL_ERROR "GLIMMERLY_UPDATE_KEY: ${file} is not a P-256 public key")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  glimmerly_check_update_key("${GLIMMERLY_UPDATE_KEY}")
endif()
