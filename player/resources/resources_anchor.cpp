// Gives the resources library a translation unit of its own; the embedded
// data itself is compiled in by qt_add_resources.
namespace wavelux::resources {
int anchor() {
    return 0;
}
} // namespace wavelux::resources
