// A stand-in image library that has only one of the entry points, as an older
// or damaged installation would: the binding must leave the others unbound.

extern "C" __attribute__((visibility("default"))) bool mcvInit()
{
    return true;
}
