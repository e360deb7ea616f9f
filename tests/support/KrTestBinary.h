// What a program or shared library file offers to others and takes from them, read the way
// its platform's format (ELF, PE) lays it out.
#pragma once

#include <set>
#include <string>

// The names the file exports.
std::set<std::string> KrExportedSymbols(const std::string& binary);

// The names the file takes from the shared library at libraryPath.
std::set<std::string> KrSymbolsImportedFrom(const std::string& binary, const std::string& libraryPath);
