// A band of light that runs across the image: c[0].x is the time in seconds, c[1].x the
// strength of the band.
in vec2 texCoord;
in vec4 vertexColor;
uniform sampler2D image;
uniform vec4 c[16];
out vec4 fragColor;
void main() {
    vec4 color = texture(image, texCoord) * vertexColor;
    float band = max(0.0, 1.0 - abs(fract(c[0].x * 0.25) * 2.0 - texCoord.x - texCoord.y * 0.5) * 6.0);
    fragColor = vec4(min(color.rgb + band * c[1].x, vec3(1.0)), color.a);
}
