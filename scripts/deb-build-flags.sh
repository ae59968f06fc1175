# Sourced by scripts/package-deb.sh and test.sh, from the top of the checkout (dpkg-buildflags
# maps the current folder to "." in the file names it compiles in): sets DEB_CMAKE_ARGS, the
# CMake settings of the tree that becomes the Debian package. test.sh builds its Release tree
# with them, so the package holds the very binaries the suite has just tested.
#
# Debian's hardening flags, all of them (stack protector, fortified libc calls, position
# independent code, relocations read-only and bound at start-up). Its -O2 and -g are left out:
# the Release build type sets the optimisation, and the package is stripped anyway.
deb_filter_flags() { tr ' ' '\n' | grep -v -x -e '-O2' -e '-g' | paste -s -d ' '; }
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
DEB_CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | deb_filter_flags)"
DEB_LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
DEB_CMAKE_ARGS=(
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=/usr
  -DCMAKE_CXX_FLAGS="$DEB_CXXFLAGS"
  -DCMAKE_EXE_LINKER_FLAGS="$DEB_LDFLAGS"
)
