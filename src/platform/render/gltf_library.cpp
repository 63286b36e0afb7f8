// The glTF reader's implementation (third_party/cgltf, MIT), built once here with its own
// warnings off (CMakeLists.txt).
#define CGLTF_IMPLEMENTATION
#include <cgltf.h>
