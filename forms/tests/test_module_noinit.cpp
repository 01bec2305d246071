// A library without an initialisation entry.
extern "C" __attribute__((visibility("default"))) int FormsTestNothing()
{
    return 0;
}
