local function tak(x, y, z)
  if y >= x then
    return z
  else
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
  end
end
local s = 0
for r = 1, 60 do
  s = (s * 7 + tak(18 + r % 3, 12, 6)) % 100003
end
print("result " .. s)
