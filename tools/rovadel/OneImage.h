#pragma once

// The program in one image (OneImage.cpp): its own code, the host and platform layers, the C++
// library and ICU's common library linked in, so that a route starts without the loader binding
// thousands of symbols between libraries. A library loaded on demand (GDAL, SQLite, Xerces-C, PROJ,
// ICU's format library, the COM server library) needs the shared C++ library and ours, which must
// not come into the process beside their copies in the image: the command is run by the program
// over the shared libraries instead.

namespace rovadel::tool
{
// Keeps the command line for a later hand-over and, for a command that loads a library on demand
// (import, register, a route written to a GeoPackage), hands the command over at once. Returns
// when the command runs in this image; exits when the other program cannot be started.
void HandOverWhereNeeded(int argc, char** argv);
} // namespace rovadel::tool
