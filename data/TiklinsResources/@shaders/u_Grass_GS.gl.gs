// Two crossed blades a root, of _grassNbQuad stacked quads (1 to 4) narrowing to the tip: height
// _grassHeight less up to half of _grassHeightNoiseRatio by a per-root noise, width the height
// times _grassWidthRatio, turned at random about the ground normal or, when _grassCameraOriented,
// to face the camera. The wind bends the blades along _windDirection, more towards the tip:
// _windSpeedForceFreq holds the sway speed (radians a second), its force (1 at 100 %) and the
// frequency of the waves that run across the field.
layout(points) in;
layout(triangle_strip, max_vertices = 20) out;
in vec3 g_Root[];
in vec3 g_Normal[];
uniform mat4 viewProj;
uniform vec3 viewPos;
uniform float time;
uniform float _grassHeight;
uniform float _grassWidthRatio;
uniform float _grassHeightNoiseRatio;
uniform int _grassNbQuad;
uniform bool _grassCameraOriented;
uniform vec3 _windDirection;
uniform vec3 _windSpeedForceFreq;
out float v_Up;

float Hash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void Blade(vec3 root, vec3 up, vec3 side, float height, vec3 sway, int quads)
{
    for (int i = 0; i <= quads; ++i)
    {
        float t = float(i) / float(quads);
        vec3 centre = root + up * (height * t) + sway * (t * t);
        vec3 halfWidth = side * (0.5 * (1.0 - 0.8 * t));
        v_Up = t;
        gl_Position = viewProj * vec4(centre - halfWidth, 1);
        EmitVertex();
        v_Up = t;
        gl_Position = viewProj * vec4(centre + halfWidth, 1);
        EmitVertex();
    }
    EndPrimitive();
}

void main()
{
    vec3 root = g_Root[0];
    float noise = Hash(root.xz);
    float height = _grassHeight * (1.0 - 0.5 * _grassHeightNoiseRatio * noise);
    if (height <= 0.0)
        return;
    float normalLength2 = dot(g_Normal[0], g_Normal[0]);
    vec3 ground = normalLength2 > 0.0 ? g_Normal[0] * inversesqrt(normalLength2) : vec3(0, 1, 0);
    vec3 up = normalize(mix(vec3(0, 1, 0), ground, 0.3));
    vec3 side;
    if (_grassCameraOriented)
    {
        vec3 across = cross(up, viewPos - root);
        side = dot(across, across) > 0.0 ? normalize(across) : vec3(1, 0, 0);
    }
    else
    {
        float angle = Hash(root.zx + 17.0) * 3.1415927;
        side = vec3(cos(angle), 0, sin(angle));
    }
    float phase = time * _windSpeedForceFreq.x + dot(root.xz, vec2(0.3, 0.2)) * _windSpeedForceFreq.z;
    vec3 sway = _windDirection * (height * _windSpeedForceFreq.y * (0.35 + 0.25 * sin(phase)));
    int quads = clamp(_grassNbQuad, 1, 4);
    float width = height * _grassWidthRatio;
    Blade(root, up, side * width, height, sway, quads);
    Blade(root, up, normalize(cross(up, side)) * width, height, sway, quads);
}
