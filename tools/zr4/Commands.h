#pragma once

#include "Cli.h"

// One function per zr4 subcommand; each returns the exit status.
namespace zr::cli
{
int runPrograms (const Args& args);
int runParams (const Args& args);
int runState (const Args& args);
int runSnapshot (const Args& args);
int runRender (const Args& args);
int runDemo (const Args& args);
int runTexture (const Args& args);
} // namespace zr::cli
