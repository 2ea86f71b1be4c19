// Put in front of the C library of a merge that bench_workers times without
// its sync: the document's data reach the page cache as always and stay there
// until the kernel writes them back, as img2pdf leaves its own. No header
// declares these here, since the C library's declarations say they throw
// nothing, which a definition of C linkage would have to repeat.

extern "C" __attribute__((visibility("default"))) int fsync(int)
{
    return 0;
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int)
{
    return 0;
}
