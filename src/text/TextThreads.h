#pragma once

// Tesseract's network asks OpenMP for four threads in each of its many small parallel steps, and
// OpenMP keeps the threads spinning between steps. With fewer free processors than that (two
// cores, or a busy machine) the spinning threads take turns and one reading grows tenfold (0.7 s
// becomes 6 s for a 1200 × 800 page on two cores); on one thread it is as fast as on four. OpenMP
// reads its thread limit once, when its library is loaded, and every Qt program loads it at its
// start (Qt's hashing library uses it), so a process that is to read text starts itself again
// with the limit set (the same process, the same arguments).
namespace TextThreads {

// Returns only when the limit is already set (by the user too), or the new start failed.
void limitToOneThread(char** argv);

}  // namespace TextThreads
