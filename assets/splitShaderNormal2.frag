// Split shadow tinted by the mask: its colour, weighted by its alpha and the mode, tints the tile.
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec4 v_normal1;
void main() {
    vec4 c = v_fragmentColor * texture2D(u_Texture0, v_texCoord);
    vec4 m = texture2D(u_Texture0, v_normal1.xy);
    float strength = v_normal1.z < 0.5 ? 0.35 : (v_normal1.z < 1.5 ? 0.2 : 0.5);
    vec3 tint = m.a > 0.0 ? m.rgb / m.a : vec3(1.0);
    c.rgb *= mix(vec3(1.0), tint, m.a * strength);
    gl_FragColor = c;
}
