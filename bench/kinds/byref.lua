local function rotate(a, b, c)
  local t = a
  a = b
  b = (c + t) % 1000
  return a, b, c
end
local function bump(c, n)
  local k = n % 13
  local m = k * k
  return (c + m) % 10007
end
local x, y, z = 1, 2, 3
for i = 1, 1500000 do
  x, y, z = rotate(x, y, z)
  z = bump(z, i)
end
print("result " .. (x + y + z))
