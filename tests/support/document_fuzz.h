#pragma once

// Shared by the fuzz targets whose input is one document of the package: the
// file and resource layers are started once, and each input is packed as
// that document and opened as the game's resources.
#include "Utilities/ResourceControl.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pkgwriter.h"
#include "sysdep/sys-files.h"
#include "xml_fuzz.h"

namespace xmlfuzz {

inline void StartPackageLayers()
{
    time_init();
    require(thread_init() && sys_file_init());
    resource_init();
    std::atexit([] {
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
    });
}

// The input as the package's only file, `path`; the last input's package is
// closed first.
inline void MountDocument(const char *path, const uint8_t *data, size_t size)
{
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (rc.package) rc.OnCleanup();
    const std::string document(reinterpret_cast<const char *>(data), size);
    require(testpkg::write_file("fuzz_pkg.dat", testpkg::build({testpkg::plain(path, document)})));
    rc.packageName = "host:fuzz_pkg.dat";
    rc.OnInit(ResourceControl::SWAP_NONE);
    require(rc.package != nullptr);
}

}  // namespace xmlfuzz
