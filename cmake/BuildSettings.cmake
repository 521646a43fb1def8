# Build-time settings. None of them carries a real credential: supply the
# application's own values when configuring a release build, e.g.
#   cmake -DZENTREL_CONSUMER_KEY=... -DZENTREL_CONSUMER_SECRET="$(zentrel-cli encrypt ...)"
# Environment variables of the same names override the first five at run time.

set(ZENTREL_CONSUMER_KEY "" CACHE STRING "Twitter consumer key of the application")
set(ZENTREL_CONSUMER_SECRET "" CACHE STRING "Consumer secret, enciphered with 'zentrel-cli encrypt'")
set(ZENTREL_UNLOCK_PASSWORD "" CACHE STRING "Password that unlocks the token boxes (empty: unlock off)")
set(ZENTREL_API_HOST "api.twitter.com" CACHE STRING "Twitter API host, optionally host:port")
set(ZENTREL_API_V2_HOST "api.x.com" CACHE STRING "X API v2 host, optionally host:port")
set(ZENTREL_WEB_HOST "api.twitter.com" CACHE STRING "Twitter web host of the authorize page")
set(ZENTREL_MAPS_HOST "www.google.co.jp" CACHE STRING "Map service host of the default map URL")

# Parameters of the settings cipher (16-bit each). A settings file can only be
# read back by a build with the same three values.
set(ZENTREL_CIPHER_START_KEY "0x3F1D" CACHE STRING "Settings cipher: start key")
set(ZENTREL_CIPHER_MULTIPLIER "0x9E37" CACHE STRING "Settings cipher: multiplier")
set(ZENTREL_CIPHER_ADDEND "0x7F4B" CACHE STRING "Settings cipher: addend")

configure_file(${CMAKE_CURRENT_LIST_DIR}/buildsettings.h.in
               ${CMAKE_BINARY_DIR}/generated/buildsettings.h @ONLY)
