#include "Snapshot.h"

namespace zr::cli
{
int runEditorSnapshot (ArgReader&)
{
    throw Error ("the editor snapshot is not built yet");
}
} // namespace zr::cli
