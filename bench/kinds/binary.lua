local function bin(n)
  if n < 2 then
    return string.char(48 + n)
  else
    return bin(n // 2) .. string.char(48 + (n & 1))
  end
end
local s = 0
for r = 1, 60000 do
  local t = bin(r)
  s = (s * 3 + #t + string.byte(t, -1)) % 100003
end
print("result " .. s)
