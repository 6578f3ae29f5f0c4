# Every third-party library the project links, found the way Debian 12 packages them.
# scripts/setup installs them.

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(msgpack REQUIRED CONFIG)
find_package(RapidJSON REQUIRED CONFIG)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc) # line breaking (ICU::uc)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Only to hush ALSA's own complaints on stderr when a desktop has no sound card (SDL loads it anyway).
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# The server's own: its database, password hashing and event loop.
find_package(SQLite3 REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_path(ASIO_INCLUDE asio.hpp REQUIRED)
add_library(asio_standalone INTERFACE)
target_include_directories(asio_standalone SYSTEM INTERFACE ${ASIO_INCLUDE})
target_compile_definitions(asio_standalone INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
# The desktop keyring (Secret Service) for the remembered password.
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)

add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
target_compile_definitions(rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
if(OREMARSH_SANITIZE)
  # RapidJSON 1.1's internal stack adds offsets to a null pointer before its first allocation;
  # harmless, but UBSan's pointer-overflow check would stop every parse.
  target_compile_options(rapidjson INTERFACE -fno-sanitize=pointer-overflow)
endif()

add_library(msgpack_nb INTERFACE)
target_link_libraries(msgpack_nb INTERFACE msgpackc-cxx)
target_compile_definitions(msgpack_nb INTERFACE MSGPACK_NO_BOOST)

if(OREMARSH_TESTS)
  find_package(GTest REQUIRED)
endif()
if(OREMARSH_BENCH)
  find_package(benchmark REQUIRED)
endif()

find_package(pugixml REQUIRED CONFIG)

# The host activity bridge: JNI headers for the game (target host_bridge), libjvm for the tests that
# start a JVM (JNI::JVM). JDK 17 is picked by path: there is no default-java, and a newer JDK sits beside it.
set(OREMARSH_JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64 CACHE PATH "JDK used for the host bridge and its tests")
set(OREMARSH_HOST_CLASS com/brindlecove/oremarsh/AppActivity CACHE STRING "Java host activity class, slash form")
if(NOT OREMARSH_HOST_CLASS MATCHES "^[A-Za-z][A-Za-z0-9_]*(/[A-Za-z][A-Za-z0-9_]*)*$")
  message(FATAL_ERROR "OREMARSH_HOST_CLASS '${OREMARSH_HOST_CLASS}' is not a Java class name in slash form")
endif()
set(ENV{JAVA_HOME} ${OREMARSH_JAVA_HOME})
find_package(JNI REQUIRED COMPONENTS JVM)
string(REPLACE "_" "_1" _host_jni_name ${OREMARSH_HOST_CLASS}) # JNI name mangling
string(REPLACE "/" "_" _host_jni_name ${_host_jni_name})
add_library(host_bridge INTERFACE)
target_include_directories(host_bridge SYSTEM INTERFACE ${JNI_INCLUDE_DIRS})
target_compile_definitions(host_bridge INTERFACE
  OREMARSH_HOST_CLASS="${OREMARSH_HOST_CLASS}" OREMARSH_HOST_JNI_PREFIX=Java_${_host_jni_name})
