local c = 0
for i = 1, 1500000 do
  local n, s = i, 0
  while n > 0 do
    s = s + n % 10
    n = n // 10
  end
  c = (c * 31 + s) % 1000003
end
print("result " .. c)
