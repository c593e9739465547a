#pragma once
// The data-access XML format lives with the datasets (platform/db/AdoXml.h), so the windows of
// the form layer read and write it too; the output layer keeps its own names for it.

#include "platform/db/AdoXml.h"

namespace output {

using db::SaveAdoXml;
using db::WriteAdoXml;

} // namespace output
