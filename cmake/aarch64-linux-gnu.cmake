# Cross build for 64-bit ARM Linux with Debian's cross compiler and the arm64 library packages
# installed beside the host's (tools/install-deps.sh --arm64). The tests run under user-mode qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Multiarch: the arm64 libraries live in /usr/lib/aarch64-linux-gnu beside the host's, so there is
# no sysroot; the library architecture keeps find_library and find_package in the arm64 folders.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# No -L: the arm64 loader and libraries are where a native arm64 system has them.
find_program(TOYHUNT_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOYHUNT_QEMU_AARCH64})

# JNI headers and libjvm come from the target's JDK; javac stays the host's (JAVA_HOME).
set(TOYHUNT_TARGET_JAVA_HOME /usr/lib/jvm/java-17-openjdk-arm64)
