#pragma once

// Hands memory that the program has freed back to the system. The C library keeps freed heap
// memory for reuse, and after a capture that is tens of megabytes of image buffers an idle agent
// would go on holding.
namespace FreedMemory {

void giveBack();

} // namespace FreedMemory
