/* Writes the library's interface description, so the build can install it
 * beside the header. Usage: describe-interface OUTPUT */
#include <SupplyLinkProj/supplylink.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const char* text = SupplyLink_InterfaceDescription();
    if (!text || !*text) {
        fprintf(stderr, "the library gave no interface description\n");
        return 1;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    const size_t length = strlen(text);
    const int written = fwrite(text, 1, length, out) == length;
    if (fclose(out) != 0 || !written) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
