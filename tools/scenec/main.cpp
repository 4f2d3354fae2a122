// scenec: compiles a ".scene" text into the ".sceneb" record stream the engine reads first.
//   scenec SCENE [OUTPUT]   (OUTPUT defaults to SCENE with "b" appended)
#include "Platform/System/KUsage.h"
#include "SceneObjects/Scene/ESceneLoader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    const KUsage usage{"usage: scenec SCENE [OUTPUT]"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc < 2 || argc > 3)
        return usage.fail();
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "scenec: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> stream = ESceneLoader::convert(text);
    std::string outputPath = argc == 3 ? argv[2] : std::string(argv[1]) + "b";
    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    if (!output.flush()) {
        std::fprintf(stderr, "scenec: cannot write %s\n", outputPath.c_str());
        return 1;
    }
    return 0;
}
