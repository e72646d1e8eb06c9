#pragma once
#include <QString>

namespace testsupport {

// Folder where tests leave pictures for a person to look at
// (<build>/test-output unless QUILLMAP_TEST_OUTPUT says otherwise); created on demand.
QString OutputDir();

// The project's source folder, for bundled examples and test data.
QString SourceDir();

} // namespace testsupport
