local x, y, z, vx, vy, vz, m = {}, {}, {}, {}, {}, {}, {}
for i = 0, 4 do
  x[i] = i * 1.5 - 3; y[i] = (i % 3) - 1; z[i] = i * 0.25
  vx[i] = (i % 2) * 0.1; vy[i] = 0.05 * i; vz[i] = -0.02 * i
  m[i] = 1 + i * 0.5
end
for n = 1, 48000 do
  for i = 0, 3 do
    for j = i + 1, 4 do
      local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
      local d2 = dx * dx + dy * dy + dz * dz + 0.01
      local mag = 0.001 / (d2 * math.sqrt(d2))
      vx[i] = vx[i] - dx * m[j] * mag
      vy[i] = vy[i] - dy * m[j] * mag
      vz[i] = vz[i] - dz * m[j] * mag
      vx[j] = vx[j] + dx * m[i] * mag
      vy[j] = vy[j] + dy * m[i] * mag
      vz[j] = vz[j] + dz * m[i] * mag
    end
  end
  for i = 0, 4 do
    x[i] = x[i] + 0.001 * vx[i]
    y[i] = y[i] + 0.001 * vy[i]
    z[i] = z[i] + 0.001 * vz[i]
  end
end
local e = 0.0
for i = 0, 4 do
  e = e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
end
print("result " .. math.floor(e * 1000000000))
