// Split shadow of a tile: the mask's alpha at the second coordinate darkens the tile; the mode
// (0 normal, 1 light, 2 strong) sets how much.
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec4 v_normal1;
void main() {
    vec4 c = v_fragmentColor * texture2D(u_Texture0, v_texCoord);
    float shade = texture2D(u_Texture0, v_normal1.xy).a;
    float strength = v_normal1.z < 0.5 ? 0.35 : (v_normal1.z < 1.5 ? 0.2 : 0.5);
    c.rgb *= 1.0 - shade * strength;
    gl_FragColor = c;
}
